#include "app/NativeMenu.h"

#include "app/MenuMgr.h"
#include "foundation/Trace.h"
#include "platform/MenuStrip.h"

#include <cctype>

namespace {

// The key texts that are not written as their character.
struct SNamedKey {
    char const* text;
    char const* key;
};
SNamedKey const kNamedKeys[] = {{"SPACE", " "}, {"TAB", "\t"}, {"Delete", "\x7f"}};
char const kCtrlPrefix[] = "Ctrl+";

// The letter after the first '&', or 0.
char Mnemonic(SString const& label)
{
    int const at = label.Find('&');
    return at >= 0 && at + 1 < label.GetLength() ? label[at + 1] : 0;
}

bool IsFunctionKeyText(SString const& text)
{
    if (text.GetLength() < 2 || text.GetLength() > 3 || text[0] != 'F')
        return false;
    for (int i = 1; i < text.GetLength(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// The key of a shortcut text and whether it needs Ctrl. A function key keeps
// its name, so "F5" is that key and never the letter 'f' typed into a field.
SString TranslateKey(SString text, unsigned long* mask)
{
    *mask = 0;
    for (SNamedKey const& named : kNamedKeys)
        if (text == named.text)
            return named.key;
    int const prefix = static_cast<int>(sizeof kCtrlPrefix - 1);
    if (text.GetLength() >= prefix && text.Left(prefix) == kCtrlPrefix) {
        text = text.Mid(prefix);
        *mask = kMenuCommandMask;
    }
    if (IsFunctionKeyText(text))
        return text;
    if (text.IsEmpty())
        return text;
    return SString(static_cast<char>(std::tolower(static_cast<unsigned char>(text[0]))));
}

} // namespace

void SXInitMenu(CMenuNode& root)
{
    ClearMainMenu();
    SXFillMenu(root, MainMenu());
}

void SXFillMenu(CMenuNode& node, SMenu* menu)
{
    if (!SCHECK(!node.IsLeaf()))
        return;
    for (CMenuNode* child : node.children) {
        SString label = child->name;
        char const mnemonic = Mnemonic(label);
        label.Remove('&');
        if (!child->IsLeaf()) {
            SXFillMenu(*child, addSSubMenu(label, menu, mnemonic));
            continue;
        }
        if (label.IsEmpty()) {
            addSSep(menu);
            continue;
        }
        int const tab = label.Find('\t');
        SString const title = tab < 0 ? label : label.Left(tab);
        unsigned long mask = 0;
        SString const key = tab < 0 ? SString() : TranslateKey(label.Mid(tab + 1), &mask);
        addSMenuItem(menu, child->command->id, title, key, mask);
    }
}
