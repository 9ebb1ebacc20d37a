// Damage of every kind done to one rich saved document, in one place or in
// several apart, each copy opened the way `morva file.mrv` opens it. The
// oracle is the document itself: every item whose chunk bytes the damage
// left whole comes back equal (its chunk saves to the same bytes), the
// message names how many objects were lost and the byte where, and a file
// that is refused leaves the scene as it was.
#include "foundation/ByteOrder.h"
#include "mesh/ImageSet.h"
#include "platform/MessageBox.h"
#include "render/GLDevice.h"
#include "scene/ItemFactory.h"
#include "scene/Material.h"
#include "scene/Thumbnail.h"

#include "support/ItemChunks.h"
#include "support/MiscFixture.h"
#include "support/ScriptedAnswers.h"
#include "support/SolidCellSize.h"
#include "support/TraceRecorder.h"
#include "support/VaseLathe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

uint32_t Word(Bytes const& b, size_t at)
{
    return S_LoadLE32(b.data() + at);
}

void SetWord(Bytes& b, size_t at, uint32_t value)
{
    S_StoreLE32(b.data() + at, value);
}

// The chunk at `at` given a size far past the file's end.
void SizePastTheEnd(Bytes& b, size_t at)
{
    SetWord(b, at + 8, Word(b, at + 8) ^ 0x40000000u);
}

// One chunk of the saved document: where it lies, and the item (index in
// file order) it belongs to, or -1 for the root and the thumbnail.
struct Span {
    size_t start, sub, end;
    uint32_t id;
    int item;
    int depth;
};

void Walk(Bytes const& b, size_t start, int item, int depth, std::vector<Span>& out)
{
    size_t const end = start + Word(b, start + 8), sub = start + Word(b, start + 12);
    out.push_back({start, sub, end, Word(b, start), item, depth});
    int next = 0;
    for (size_t at = sub; at < end; at += Word(b, at + 8)) {
        bool const isItem = depth == 0 && Word(b, at) != CThumbnail::kChunkID;
        Walk(b, at, depth == 0 ? (isItem ? next++ : -1) : item, depth + 1, out);
    }
}

// What one damaged copy must give.
struct Case {
    std::string what;
    Bytes bytes;
    // The original items (by index) that must come back equal.
    std::vector<int> whole;
    // Items that may come back too, changed or not: the damaged one when
    // the damage lies in its values, a copy when one was duplicated.
    int mayAlsoReturn = 0;
    // Texts the message must hold; none when the document is clean.
    std::vector<std::string> told{};
    bool refused = false;
    // Whether the message may say anything (or nothing): values changed
    // by damage may or may not be ones a reader puts right.
    bool maybeTold = false;
    // The objects the message must count as lost; -1 when not checked.
    int lost = -1;
    // When the bytes cannot tell how many: the most the case may have lost.
    // The message must then count `lost` and say that `lostMost` may be.
    int lostMost = -1;
    // The bytes the damaged chunk the message names must lie in, when set.
    size_t damagedFrom = 0, damagedTo = 0;
};

// One damaged place: what it does to the copy's bytes from `at` on, the
// item it loses (-1 for none) and the bytes where the damaged chunk the
// message names may lie.
struct Place {
    std::string what;
    size_t at;
    int lost;
    size_t damagedFrom, damagedTo;
    std::function<void(Bytes&)> apply;
    // Objects more that the bytes leave in doubt: a property record the
    // damage repeats alone has no item ID after it, so each repeat may be
    // a copy whose group record the damage took.
    int perhaps = 0;
};

// The number after the text in the message; -1 when the text is not there.
long long NumberAfter(std::string const& message, std::string const& text)
{
    size_t const at = message.find(text);
    return at == std::string::npos ? -1 : std::stoll(message.substr(at + text.size()));
}

// The objects the message counts as lost, and the more it says may be: -1
// and 0 when it counts none.
std::pair<long long, long long> LostCounts(std::string const& message)
{
    size_t end = message.find(" could not be read");
    size_t const word = message.rfind(" object", end);
    if (end == std::string::npos || word == std::string::npos || word == 0)
        return {-1, 0};
    size_t const start = message.find_last_not_of("0123456789", word - 1) + 1;
    if (start == word)
        return {-1, 0};
    long long const perhaps = NumberAfter(message.substr(end), " could not be read, and perhaps ");
    return {std::stoll(message.substr(start, word - start)), std::max(perhaps, 0LL)};
}

class DamagedDocuments : public MiscTest {
protected:

    // Lathe, line, loft, a painted quad mesh, a solid, a bone and a sketch,
    // the line and loft grouped under the lathe, then another lathe in the
    // group: eight items.
    void BuildDocument()
    {
        CEditItem* lathe = MakeVaseLathe(*misc);
        long const group = lathe->GetItemID();
        Stroke(6);
        Send("!Misc:Create:Line");
        Send(("!Misc:SetParent:" + std::to_string(group)).c_str());
        Stroke(7);
        Send("!Misc:Create:Loft");
        Send(("!Misc:SetParent:" + std::to_string(group)).c_str());
        MakeVaseLathe(*misc, 2.0f);
        Send("!Misc:Mesh:Convert");
        Paint(scene->SelectedItem());
        MakeVaseLathe(*misc, -2.0f);
        Send("!Misc:Solid:Convert");
        Stroke(3);
        Send("!Misc:Create:Bone");
        Stroke(5);
        Send("!Misc:Create:Sketch");
        MakeVaseLathe(*misc, 4.0f);
        Send(("!Misc:SetParent:" + std::to_string(group)).c_str());
        ASSERT_EQ(scene->GetNumItems(), 8);
        // Saved, opened and saved again: the form a document keeps (the
        // image store keeps map names in lower case).
        ASSERT_TRUE(scene->SaveChunkerFile(Path("rich.mrv").c_str()));
        misc->LoadFromFile(Path("rich.mrv").c_str());
        ASSERT_EQ(scene->GetNumItems(), 8);
        SaveTheDocument();
        ASSERT_EQ(m_items.size(), 8u);
        std::vector<uint32_t> kinds;
        for (Span const& s : m_items)
            kinds.push_back(s.id);
        std::sort(kinds.begin(), kinds.end());
        EXPECT_EQ(kinds, (std::vector<uint32_t>{CHUNK_EDIT_LATHE, CHUNK_EDIT_LATHE, CHUNK_EDIT_LINE, CHUNK_EDIT_LOFT,
                                                CHUNK_EDIT_QMESH, CHUNK_EDIT_SOLID, CHUNK_EDIT_BONE,
                                                CHUNK_EDIT_SKETCH}));
    }

    // The scene saved as the good document, its chunks found.
    void SaveTheDocument()
    {
        ASSERT_TRUE(scene->SaveChunkerFile(Path("rich.mrv").c_str()));
        m_good = Read(Path("rich.mrv"));
        m_spans.clear();
        m_items.clear();
        Walk(m_good, 0, -1, 0, m_spans);
        for (Span const& s : m_spans)
            if (s.depth == 1 && s.item >= 0)
                m_items.push_back(s);
    }

    // The item's base map becomes a painted copy with a mark of its own,
    // which the save writes beside the document.
    static void Paint(CEditItem* item)
    {
        CMaterial material = item->GetOwnMaterial();
        long const image = g_imageset.Clone(material.GetMap(0));
        ASSERT_NE(image, INVALID_IMAGE);
        g_imageset.GetTexture(image)->GetPixels()[0] = 7;
        material.SetMap(0, image);
        item->SetMaterial(material, true);
    }

    std::string Path(char const* name) const { return (m_dir / name).string(); }

    static Bytes Read(std::string const& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Write(std::string const& path, Bytes const& bytes)
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes ItemBytes(int i) const
    {
        return Bytes(m_good.begin() + long(m_items[i].start), m_good.begin() + long(m_items[i].end));
    }
    std::vector<int> AllBut(int lost) const
    {
        std::vector<int> whole;
        for (int i = 0; i < int(m_items.size()); ++i)
            if (i != lost)
                whole.push_back(i);
        return whole;
    }
    // The items whose chunks end by byte n.
    std::vector<int> EndingBy(size_t n) const
    {
        std::vector<int> whole;
        for (int i = 0; i < int(m_items.size()); ++i)
            if (m_items[i].end <= n)
                whole.push_back(i);
        return whole;
    }
    // An exact count: nothing said to be in doubt.
    static std::string Lost(int n)
    {
        return std::to_string(n) + (n == 1 ? " object could not be read." : " objects could not be read.");
    }
    static std::string At(char const* what, size_t at) { return std::string(what) + " at byte " + std::to_string(at); }

    // -- damaged places -----------------------------------------------------

    // The item's header given a size past the file's end.
    Place SizePastTheFile(int i) const
    {
        size_t const at = m_items[i].start;
        return {"item " + std::to_string(i) + " sized past the file", at, i, at, at + 1,
                [at](Bytes& b) { SizePastTheEnd(b, at); }};
    }
    // A part of an item (or a part of a part) cut out, its parents' sizes
    // left as they were: the item runs into what follows it.
    Place TakenOut(Span const& part) const
    {
        Span const& item = m_items[size_t(part.item)];
        size_t const n = part.end - part.start;
        return {"part " + std::to_string(part.start) + " of item " + std::to_string(part.item) + " taken out",
                part.start, part.item, item.start, item.end - n, [part](Bytes& b) {
                    b.erase(b.begin() + long(part.start), b.begin() + long(part.end));
                }};
    }
    Place TakenOut(int i) const
    {
        for (Span const& s : m_spans)
            if (s.item == i && s.depth == 2)
                return TakenOut(s);
        ADD_FAILURE() << "item " << i << " has no parts";
        return {"nothing", 0, -1, 0, 0, [](Bytes&) {}};
    }
    // 100 random bytes put in at the byte: in item `item`, or between items
    // when it is -1.
    Place PutIn(size_t at, int item)
    {
        Bytes junk(100);
        for (unsigned char& c : junk)
            c = static_cast<unsigned char>(m_random());
        return {"100 bytes put in at " + std::to_string(at), at, item, at, at + 1,
                [at, junk](Bytes& b) { b.insert(b.begin() + long(at), junk.begin(), junk.end()); }};
    }
    // Between the item's first two parts.
    size_t InsideItem(int i) const { return m_items[i].sub + Word(m_good, m_items[i].sub + 8); }
    // The item's first parts (its property record first) put in again,
    // times over, right after them, its sizes left as they were: the item
    // runs into what follows it, and its record stands several times in
    // the damaged bytes. One object is lost all the same.
    Place Repeated(int i, int parts, int times) const
    {
        size_t const at = m_items[i].sub;
        size_t end = at;
        for (int k = 0; k < parts; ++k)
            end += Word(m_good, end + 8);
        Bytes const copy(m_good.begin() + long(at), m_good.begin() + long(end));
        return {std::to_string(parts) + " parts of item " + std::to_string(i) + " repeated " +
                    std::to_string(times) + " times",
                end, i, m_items[i].start, m_items[i].end + copy.size() * size_t(times), [end, copy, times](Bytes& b) {
                    for (int k = 0; k < times; ++k)
                        b.insert(b.begin() + long(end), copy.begin(), copy.end());
                },
                parts == 1 ? times : 0};
    }

    // The document damaged in each place: every item outside them comes
    // back, the message counts the items lost in them and names the first
    // place as the damaged chunk.
    Case Damaged(std::vector<Place> places) const
    {
        std::sort(places.begin(), places.end(), [](Place const& a, Place const& b) { return a.at < b.at; });
        std::set<int> lost;
        std::string what;
        int perhaps = 0;
        for (Place const& p : places) {
            what += (what.empty() ? "" : ", ") + p.what;
            if (p.lost >= 0)
                lost.insert(p.lost);
            perhaps += p.perhaps;
        }
        Case c{what, m_good, {}};
        for (int i = 0; i < int(m_items.size()); ++i)
            if (!lost.count(i))
                c.whole.push_back(i);
        // From the end backwards: each place's bytes still lie where the
        // saved document has them.
        for (auto p = places.rbegin(); p != places.rend(); ++p)
            p->apply(c.bytes);
        c.lost = int(lost.size());
        if (perhaps > 0)
            c.lostMost = c.lost + perhaps;
        c.told = {"damaged chunk at byte "};
        c.damagedFrom = places.front().damagedFrom;
        c.damagedTo = places.front().damagedTo;
        return c;
    }

    // Opens the case through the start-up path and checks it.
    void Check(Case const& c)
    {
        SCOPED_TRACE(c.what);
        std::string const path = Path("case.mrv");
        Write(path, c.bytes);
        std::vector<CEditItem*> const itemsBefore(scene->GetItems().begin(), scene->GetItems().end());
        ScriptedAnswers noAnswers({});
        TraceRecorder trace;
        misc->LoadFromFile(path.c_str());
        std::vector<std::string> told;
        for (std::string const& line : trace.Lines())
            if (line.find("SMessageBox: no answer to") != std::string::npos)
                told.push_back(line);
        ASSERT_LE(told.size(), 1u);
        std::string const message = told.empty() ? "" : told[0];
        for (std::string const& text : c.told)
            EXPECT_NE(message.find(text), std::string::npos) << "\"" << text << "\" not in: " << message;
        if (c.told.empty() && !c.maybeTold) {
            EXPECT_EQ(message, "");
        }
        if (c.lost == 0) {
            EXPECT_EQ(message.find("could not be read"), std::string::npos) << message;
        } else if (c.lost > 0) {
            // Never fewer than were lost. Where the bytes leave it in doubt,
            // the message counts no more than the fewest the bytes allow and
            // says that as many as were lost may be.
            auto const [counted, perhaps] = LostCounts(message);
            if (c.lostMost < 0) {
                EXPECT_EQ(counted, c.lost) << message;
                EXPECT_EQ(perhaps, 0) << message;
            } else {
                EXPECT_GE(counted, 1) << message;
                EXPECT_LE(counted, c.lost) << message;
                EXPECT_EQ(counted + perhaps, c.lostMost) << message;
            }
        }
        if (c.damagedTo > 0) {
            long long const at = NumberAfter(message, "damaged chunk at byte ");
            EXPECT_GE(at, static_cast<long long>(c.damagedFrom)) << message;
            EXPECT_LT(at, static_cast<long long>(c.damagedTo)) << message;
        }

        if (c.refused) {
            EXPECT_NE(message.find("Morva could not open"), std::string::npos) << message;
            std::vector<CEditItem*> const itemsAfter(scene->GetItems().begin(), scene->GetItems().end());
            EXPECT_TRUE(itemsAfter == itemsBefore);
            return;
        }
        std::vector<Bytes> back = ItemChunks(*scene, Path("item.bin"));
        size_t const returned = back.size();
        for (int i : c.whole) {
            auto const found = std::find(back.begin(), back.end(), ItemBytes(i));
            if (found == back.end()) {
                ADD_FAILURE() << "item " << i << " (" << std::hex << m_items[i].id << ") did not come back equal";
                continue;
            }
            back.erase(found);
        }
        EXPECT_LE(back.size(), size_t(c.mayAlsoReturn)) << returned << " items came back";
        if (message.find("opened what was whole") != std::string::npos) {
            EXPECT_NE(message.find("this document: " + std::to_string(returned) + " object"), std::string::npos)
                << message;
        }
    }

    SolidCellSize m_cells{0.1f};
    std::mt19937 m_random{85};
    Bytes m_good;
    std::vector<Span> m_spans;
    std::vector<Span> m_items;
};

} // namespace

TEST_F(DamagedDocuments, CutShortAnywhereKeepsTheItemsBeforeTheCut)
{
    BuildDocument();
    // Every chunk boundary at any depth, and inside every item: in its
    // header, in its core and half-way through it.
    std::vector<size_t> cuts = {0, 3, 10, 20};
    for (Span const& s : m_spans)
        for (size_t at : {s.start, s.sub, s.end, s.start + 9, (s.sub + s.end) / 2})
            cuts.push_back(at);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (size_t n : cuts) {
        if (n >= m_good.size())
            continue;
        Case c{"cut at byte " + std::to_string(n), Bytes(m_good.begin(), m_good.begin() + long(n)), EndingBy(n)};
        if (n < 4) {
            c.refused = true;
            c.told = {"it is not a Morva document"};
        } else if (c.whole.empty()) {
            c.refused = true;
            c.told = {At("it is cut short", n)};
        } else {
            bool const insideItem = std::any_of(m_items.begin(), m_items.end(),
                                                [n](Span const& s) { return s.start < n && n < s.end; });
            c.told = {At("cut short", n)};
            if (insideItem)
                c.told.push_back(Lost(1));
        }
        Check(c);
    }
}

TEST_F(DamagedDocuments, DamagedHeadersLoseOnlyTheirOwnItem)
{
    BuildDocument();
    std::vector<Case> cases;
    auto belowAHeader = [](Bytes& b, size_t at) { SetWord(b, at + 8, 3); };
    auto offsetOutside = [](Bytes& b, size_t at) { SetWord(b, at + 12, 5); };
    auto otherKind = [](Bytes& b, size_t at) { b[at + 3] ^= 0x80; };
    for (Span const& s : m_spans) {
        if (s.depth > 2)
            continue;
        auto damaged = [&](char const* how, void (*change)(Bytes&, size_t), std::vector<std::string> told) {
            Case c{std::string(how) + " at " + std::to_string(s.start), m_good, AllBut(s.item), 0, told};
            change(c.bytes, s.start);
            return c;
        };
        if (s.depth == 0) {
            // The root's own header: every item still lies whole.
            cases.push_back(damaged("root size past the file", SizePastTheEnd, {At("cut short", m_good.size())}));
            cases.push_back(damaged("root size below a header", belowAHeader, {At("damaged chunk", 0)}));
            cases.push_back(damaged("root sub-chunk offset outside", offsetOutside, {At("damaged chunk", 0)}));
            Case kind = damaged("root of another kind", otherKind, {"it is not a Morva document"});
            kind.refused = true;
            cases.push_back(kind);
        } else if (s.item < 0) {
            // The thumbnail is no object: nothing is lost with it.
            cases.push_back(damaged("thumbnail size past the file", SizePastTheEnd, {At("damaged chunk", s.start)}));
        } else if (s.depth == 1) {
            std::vector<std::string> const lost = {Lost(1), At("damaged chunk", s.start)};
            cases.push_back(damaged("item size past the file", SizePastTheEnd, lost));
            cases.push_back(damaged("item size below a header", belowAHeader, lost));
            cases.push_back(damaged("item sub-chunk offset outside", offsetOutside, lost));
            // A dropped object is told as one, not as a repaired value.
            cases.push_back(damaged("item of another kind", otherKind,
                                    {Lost(1), At("of a kind Morva does not read", s.start)}));
        } else {
            cases.push_back(
                damaged("part size past its item", SizePastTheEnd, {Lost(1), At("damaged chunk", s.start)}));
            // An unknown part of an item is left out and the item repaired.
            Case kind = damaged("part of another kind", otherKind, {"in this document could not be used as stored"});
            kind.mayAlsoReturn = 1;
            cases.push_back(kind);
        }
    }
    for (Case const& c : cases)
        Check(c);
}

TEST_F(DamagedDocuments, FlippedValuesAndMovedChunksKeepEveryOtherItem)
{
    BuildDocument();
    std::vector<Case> cases;
    // A flipped byte in the middle of each item's values: that item comes
    // back changed, repaired or not at all; every other one comes back.
    for (int i = 0; i < int(m_items.size()); ++i) {
        for (size_t at : {m_items[i].start + 16, (m_items[i].start + m_items[i].end) / 2, m_items[i].end - 1}) {
            Case c{"item " + std::to_string(i) + " flipped at " + std::to_string(at), m_good, AllBut(i), 1};
            c.bytes[at] ^= 0x5A;
            c.maybeTold = true;
            cases.push_back(c);
        }
    }
    // Chunks duplicated, removed, swapped or of no known kind, in a root
    // whose size was made to fit: a sound document of other items.
    auto rebuilt = [&](char const* what, std::vector<Bytes> const& chunks, std::vector<int> whole) {
        size_t const first = m_items.front().start;
        Case c{what, Bytes(m_good.begin(), m_good.begin() + long(first)), std::move(whole)};
        for (Bytes const& chunk : chunks)
            c.bytes.insert(c.bytes.end(), chunk.begin(), chunk.end());
        SetWord(c.bytes, 8, uint32_t(c.bytes.size()));
        return c;
    };
    std::vector<Bytes> chunks;
    for (int i = 0; i < int(m_items.size()); ++i)
        chunks.push_back(ItemBytes(i));
    for (int i : {0, 3, 4, 7}) {
        std::vector<Bytes> twice = chunks;
        twice.insert(twice.begin() + i, chunks[size_t(i)]);
        Case dup = rebuilt("duplicated item", twice, AllBut(-1));
        dup.mayAlsoReturn = 1;
        cases.push_back(dup);
        std::vector<Bytes> without = chunks;
        without.erase(without.begin() + i);
        cases.push_back(rebuilt("removed item", without, AllBut(i)));
    }
    std::vector<Bytes> swapped = chunks;
    std::swap(swapped[1], swapped[6]);
    std::swap(swapped[0], swapped[7]);
    cases.push_back(rebuilt("swapped items", swapped, AllBut(-1)));
    std::vector<Bytes> foreign = chunks;
    Bytes unknown(16 + 9, 0xAB);
    SetWord(unknown, 0, 0x12345678u);
    SetWord(unknown, 4, 1);
    SetWord(unknown, 8, uint32_t(unknown.size()));
    SetWord(unknown, 12, uint32_t(unknown.size()));
    foreign.insert(foreign.begin() + 2, unknown);
    // Not shaped as an item either: no object is lost with it.
    Case kind = rebuilt("a chunk of no known kind", foreign, AllBut(-1));
    kind.told = {At("of a kind Morva does not read", m_items[2].start)};
    kind.lost = 0;
    cases.push_back(kind);

    // Files that are no document at all.
    for (char const* text : {"", "Mor", "Morx and more text", "/ a script\n!Misc:Create:Lathe\n"}) {
        Case c{std::string("no document: ") + text, Bytes(text, text + std::strlen(text)), {}};
        c.refused = true;
        c.told = {"it is not a Morva document"};
        cases.push_back(c);
    }
    for (Case const& c : cases)
        Check(c);
}

TEST_F(DamagedDocuments, BytesTakenOutOrPutInLoseOnlyTheItemTheyFallIn)
{
    BuildDocument();
    std::vector<Case> cases;
    // A part of an item (or a part of a part) cut out: every other item
    // still lies whole.
    for (Span const& s : m_spans) {
        if (s.depth < 2 || s.depth > 3)
            continue;
        Case c = Damaged({TakenOut(s)});
        if (s.item + 1 == int(m_items.size())) {
            // The last item now runs past the file's end, as a cut would.
            c.told = {At("cut short", c.bytes.size())};
            c.damagedTo = 0;
        }
        cases.push_back(c);
    }
    // 100 random bytes put in before the thumbnail, after it and after each
    // item, and inside each item between its first two parts.
    std::vector<size_t> between = {m_spans[1].start, m_items.front().start};
    for (Span const& s : m_items)
        between.push_back(s.end);
    for (size_t at : between) {
        Case c = Damaged({PutIn(at, -1)});
        // After the last item they lie past the document's end: nothing
        // there is the document's.
        if (at >= m_good.size()) {
            c.told.clear();
            c.damagedTo = 0;
        }
        cases.push_back(c);
    }
    for (int i = 0; i < int(m_items.size()); ++i)
        cases.push_back(Damaged({PutIn(InsideItem(i), i)}));
    for (Case const& c : cases)
        Check(c);
}

// An object's parts repeated by the damage are still one object lost: the
// message counts objects, not the property records it passes.
TEST_F(DamagedDocuments, PartsRepeatedInTheDamageCountAsTheirOneObject)
{
    BuildDocument();
    for (int i = 0; i < int(m_items.size()); ++i)
        for (auto const& [parts, times] : {std::pair<int, int>{1, 1}, {1, 3}, {2, 1}, {3, 2}})
            Check(Damaged({Repeated(i, parts, times)}));
    // But two copies of one item, both damaged, are two objects: their
    // records are the same bytes, with the second copy's header between.
    for (int i : {0, 5, 7}) {
        size_t const at = m_items[i].start, size = m_items[i].end - at;
        Case c{"item " + std::to_string(i) + " twice, both sized past the file", m_good, AllBut(i)};
        c.bytes.insert(c.bytes.begin() + long(at), m_good.begin() + long(at), m_good.begin() + long(m_items[i].end));
        SetWord(c.bytes, 8, uint32_t(c.bytes.size()));
        SizePastTheEnd(c.bytes, at);
        SizePastTheEnd(c.bytes, at + size);
        c.told = {At("damaged chunk", at)};
        c.lost = 2;
        Check(c);
    }
}

// Identical property records in damaged bytes, with their item headers
// damaged: the damage repeating one object's parts, an object and its
// pasted copy (the same bytes but the ID), and two identical copies of one
// item, which the damage could as well have made of one. The message counts
// what the test lost; where the bytes allow fewer objects than were lost,
// it counts the fewest and says how many more may be lost, never fewer.
TEST_F(DamagedDocuments, IdenticalPartsInTheDamageAreNeverCountedBelowTheObjectsLost)
{
    BuildDocument();
    struct HeaderDamage {
        char const* what;
        std::function<void(Bytes&)> apply;
        // Its size still holds: the chunk is whole, of no kind Morva reads.
        bool whole;
    };
    std::vector<HeaderDamage> const headers = {
        {"zeroed", [](Bytes& b) { std::fill_n(b.begin(), 16, 0); }, false},
        {"random",
         [this](Bytes& b) {
             for (size_t k = 0; k < 16; ++k)
                 b[k] = static_cast<unsigned char>(m_random());
             b[3] &= 0x7F; // no item's id
         },
         false},
        {"of no known kind, sized past the file",
         [](Bytes& b) {
             SetWord(b, 0, 0x12345678u);
             SizePastTheEnd(b, 0);
         },
         false},
        {"of no known kind", [](Bytes& b) { SetWord(b, 0, 0x12345678u); }, true},
    };
    // An item's chunk with its first parts repeated after them, its sizes
    // left as they were, then its header damaged.
    auto damaged = [](Bytes item, HeaderDamage const& header, int repeatedParts) {
        size_t const sub = Word(item, 12);
        size_t end = sub;
        for (int k = 0; k < repeatedParts; ++k)
            end += Word(item, end + 8);
        Bytes const copy(item.begin() + long(sub), item.begin() + long(end));
        item.insert(item.begin() + long(end), copy.begin(), copy.end());
        header.apply(item);
        return item;
    };
    // The document with the chunks from `first` on given in place of the
    // items that were there, the root sized to fit.
    auto replaced = [&](std::string what, int first, std::vector<Bytes> const& chunks) {
        Case c{std::move(what), Bytes(m_good.begin(), m_good.begin() + long(m_items[first].start)), {}};
        for (Bytes const& chunk : chunks)
            c.bytes.insert(c.bytes.end(), chunk.begin(), chunk.end());
        for (int i = 0; i < int(m_items.size()); ++i)
            if (i < first)
                c.whole.push_back(i);
        SetWord(c.bytes, 8, uint32_t(c.bytes.size()));
        c.told = {"could not be read"};
        return c;
    };
    int const last = int(m_items.size()) - 1;
    ASSERT_EQ(m_items[last].id, uint32_t(CHUNK_EDIT_LATHE));
    std::vector<Case> cases;
    for (HeaderDamage const& header : headers) {
        for (int parts : {0, 1, 2}) {
            std::string const how = std::string(" with the header ") + header.what + ", " + std::to_string(parts) +
                                    " parts repeated in the first";
            // One object, whatever the damage repeats of it.
            // A record repeated alone may be one more (see Place::perhaps).
            int const perhaps = parts == 1 ? 1 : 0;
            Case one = replaced("one lathe" + how, last, {damaged(ItemBytes(last), header, parts)});
            one.lost = 1;
            if (perhaps > 0)
                one.lostMost = 1 + perhaps;
            cases.push_back(one);
            // Two identical copies: the same bytes as one lathe whose
            // chunk the damage repeated whole. A whole chunk is an object
            // of its own, as every other copy of it is.
            if (header.whole && parts == 0)
                continue;
            Case two = replaced("two identical lathes" + how, last,
                                {damaged(ItemBytes(last), header, parts), damaged(ItemBytes(last), header, 0)});
            two.lost = 1;
            two.lostMost = 2 + perhaps;
            cases.push_back(two);
        }
        if (header.whole)
            continue;
        // Three copies; and two after another item damaged with them, which
        // the bytes count for sure.
        Case three = replaced(std::string("three identical lathes with the headers ") + header.what, last,
                              {damaged(ItemBytes(last), header, 0), damaged(ItemBytes(last), header, 0),
                               damaged(ItemBytes(last), header, 0)});
        three.lost = 1;
        three.lostMost = 3;
        cases.push_back(three);
        Case after = replaced(std::string("two identical lathes after another item, the headers ") + header.what,
                              last - 1,
                              {damaged(ItemBytes(last - 1), header, 0), damaged(ItemBytes(last), header, 0),
                               damaged(ItemBytes(last), header, 0)});
        after.lost = 2;
        after.lostMost = 3;
        cases.push_back(after);
    }
    for (Case const& c : cases)
        Check(c);

    // The last lathe at the top, copied and pasted: its copy follows it in
    // the document, the same bytes but the ID in its group record.
    misc->LoadFromFile(Path("rich.mrv").c_str());
    ASSERT_EQ(scene->GetNumItems(), last + 1);
    scene->Select(scene->GetItem(last));
    Send("!Misc:SetParent:-1");
    Send("!Misc:Edit:Copy");
    Send("!Misc:Edit:Paste");
    SaveTheDocument();
    ASSERT_EQ(m_items.size(), size_t(last) + 2);
    Bytes const original = ItemBytes(last), copy = ItemBytes(last + 1);
    ASSERT_EQ(original.size(), copy.size());
    size_t differ = 0;
    for (size_t k = 0; k < original.size(); ++k)
        differ += original[k] != copy[k];
    ASSERT_GE(differ, 1u);
    ASSERT_LE(differ, 4u) << "the pasted copy differs in more than its ID";
    for (HeaderDamage const& header : headers) {
        for (int parts : {0, 1, 2}) {
            Case pair = replaced(std::string("a lathe and its pasted copy with the headers ") + header.what + ", " +
                                     std::to_string(parts) + " parts repeated in the first",
                                 last, {damaged(original, header, parts), damaged(copy, header, 0)});
            pair.lost = 2;
            if (parts == 1)
                pair.lostMost = 3;
            Check(pair);
        }
        // The bytes from the end of the lathe's property record to its
        // copy's taken out: the two records meet with no ID after the first,
        // the same bytes as one record repeated alone. Two objects are lost.
        size_t const sub = Word(original, 12), record = sub + Word(original, sub + 8);
        Bytes cut(original.begin(), original.begin() + long(record));
        cut.insert(cut.end(), copy.begin() + long(Word(copy, 12)), copy.end());
        header.apply(cut);
        Case met = replaced(std::string("a lathe cut to its pasted copy's record, the header ") + header.what, last,
                            {cut});
        met.lost = 2;
        met.lostMost = 2;
        Check(met);
    }
}

// Two and three places damaged apart, each followed by whole items: the
// reader finds its way again after every one of them.
TEST_F(DamagedDocuments, EachOfSeveralDamagedPlacesLosesOnlyItsOwnItem)
{
    BuildDocument();
    // The kinds of damage the reader has to search past, in or after item i.
    std::vector<std::function<Place(int)>> const kinds = {
        [this](int i) { return SizePastTheFile(i); },
        [this](int i) { return TakenOut(i); },
        [this](int i) { return PutIn(InsideItem(i), i); },
        [this](int i) { return PutIn(m_items[size_t(i)].end, -1); },
        [this](int i) { return Repeated(i, 1, 2); },
    };
    size_t const n = kinds.size();
    std::vector<Case> cases;
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b)
            cases.push_back(Damaged({kinds[a](1), kinds[b](4)}));
    for (size_t k = 0; k < n; ++k) {
        cases.push_back(Damaged({kinds[k](0), kinds[k](3), kinds[k](5)}));
        cases.push_back(Damaged({kinds[k](1), kinds[(k + 1) % n](3), kinds[(k + 2) % n](6)}));
    }
    for (Case const& c : cases)
        Check(c);
}

TEST_F(DamagedDocuments, AThumbnailOfAnotherKindLosesNoObject)
{
    BuildDocument();
    Span const& thumbnail = m_spans[1];
    ASSERT_EQ(thumbnail.id, uint32_t(CThumbnail::kChunkID));
    for (uint32_t id : {0x66660002u, 0xED170004u, 0u, 0xFFFFFFFFu}) {
        Case c{"thumbnail id " + std::to_string(id), m_good, AllBut(-1)};
        SetWord(c.bytes, thumbnail.start, id);
        c.told = {At("of a kind Morva does not read", thumbnail.start)};
        c.lost = 0;
        Check(c);
    }
}

namespace {

// A document's folders and its painted maps, saved from a scene of two
// lathes whose base colour maps carry a mark of their own each.
class DocumentMaps : public DamagedDocuments {
protected:
    void SetUp() override
    {
        DamagedDocuments::SetUp();
        for (float shift : {0.0f, 3.0f}) {
            CEditItem* lathe = MakeVaseLathe(*misc, shift);
            CMaterial material = lathe->GetOwnMaterial();
            long const image = g_imageset.Clone(material.GetMap(MM_BASECOLOUR));
            ASSERT_NE(image, INVALID_IMAGE);
            g_imageset.GetTexture(image)->GetPixels()[0] = static_cast<unsigned char>(shift + 7);
            material.SetMap(MM_BASECOLOUR, image);
            lathe->SetMaterial(material, true);
        }
    }
    std::filesystem::path Folder(char const* name) const
    {
        std::filesystem::create_directories(m_dir / name);
        return m_dir / name;
    }
    // The marks of the items' base colour maps, in list order; 0 for a map
    // that is not the painted one.
    std::vector<int> Marks() const
    {
        std::vector<int> marks;
        for (CEditItem* item : scene->GetItems()) {
            SGLTexture* texture = g_imageset.GetTexture(item->GetOwnMaterial().GetMap(MM_BASECOLOUR));
            marks.push_back(texture && texture->GetPixels() ? texture->GetPixels()[0] : 0);
        }
        return marks;
    }
    // The names of the files in the folder.
    static std::set<std::string> Files(std::filesystem::path const& folder)
    {
        std::set<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Opens the document as the start-up path does; the one message it
    // gave, if any.
    std::string Open(std::filesystem::path const& path)
    {
        ScriptedAnswers noAnswers({});
        TraceRecorder trace;
        misc->LoadFromFile(path.c_str());
        std::string message;
        for (std::string const& line : trace.Lines())
            if (line.find("SMessageBox: no answer to") != std::string::npos)
                message += line;
        return message;
    }
};

} // namespace

TEST_F(DocumentMaps, ASaveIntoAnotherFolderTakesTheMapsAndTheyAreFoundWhereverTheDocumentGoes)
{
    std::vector<int> const marks = {7, 10};
    ASSERT_EQ(Marks(), marks);
    std::filesystem::path const doc1 = Folder("doc1") / "painted.mrv", doc2 = Folder("doc2") / "p2.mrv";
    ASSERT_TRUE(scene->SaveChunkerFile(doc1.c_str()));
    EXPECT_EQ(Files(doc1.parent_path()),
              (std::set<std::string>{"painted.mrv", "painted_i1.BMP", "painted_i2.BMP"}));
    ASSERT_TRUE(scene->SaveChunkerFile(doc2.c_str()));
    EXPECT_EQ(Files(doc2.parent_path()), (std::set<std::string>{"p2.mrv", "painted_i1.BMP", "painted_i2.BMP"}));
    for (char const* map : {"painted_i1.BMP", "painted_i2.BMP"})
        EXPECT_EQ(Read((doc2.parent_path() / map).string()), Read((doc1.parent_path() / map).string())) << map;
    // Saved again where it is, nothing new is written.
    ASSERT_TRUE(scene->SaveChunkerFile(doc2.c_str()));
    EXPECT_EQ(Files(doc2.parent_path()).size(), 3u);

    // The first folder goes: the second document is whole on its own.
    std::filesystem::rename(doc1.parent_path(), m_dir / "gone");
    EXPECT_EQ(Open(doc2), "");
    EXPECT_EQ(Marks(), marks);
    // The second folder is moved as a whole: its maps are found beside it.
    std::filesystem::path const moved = m_dir / "moved" / "p2.mrv";
    std::filesystem::rename(doc2.parent_path(), moved.parent_path());
    EXPECT_EQ(Open(moved), "");
    EXPECT_EQ(Marks(), marks);

    // Opened from its new place, it carries its maps on to the next.
    std::filesystem::path const doc3 = Folder("doc3") / "p3.mrv";
    ASSERT_TRUE(scene->SaveChunkerFile(doc3.c_str()));
    std::filesystem::remove_all(moved.parent_path());
    EXPECT_EQ(Open(doc3), "");
    EXPECT_EQ(Marks(), marks);

    // A map found nowhere is named, once, and its object shows the default.
    std::filesystem::remove(doc3.parent_path() / "painted_i2.BMP");
    std::string const message = Open(doc3);
    EXPECT_NE(message.find("The map \""), std::string::npos) << message;
    EXPECT_NE(message.find("painted_i2."), std::string::npos) << message;
    EXPECT_NE(message.find("could not be found"), std::string::npos) << message;
    EXPECT_EQ(Marks(), (std::vector<int>{7, 128}));

    // A map that is there but cannot be read is named with why, not as lost.
    std::filesystem::path const cut = doc3.parent_path() / "painted_i1.BMP";
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 1);
    std::string const told = Open(doc3);
    EXPECT_NE(told.find("The map \"" + cut.string() +
                        "\" is cut short: the file ends before its pixels do. Its objects show a default map instead."),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("painted_i1.BMP\" could not be found"), std::string::npos) << told;
    EXPECT_EQ(Marks(), (std::vector<int>{128, 128}));
}

TEST_F(DocumentMaps, CarryingMapsAsksBeforeReplacingAFileOfTheSameName)
{
    std::filesystem::path const doc1 = Folder("doc1") / "painted.mrv", doc2 = Folder("doc2") / "other.mrv";
    ASSERT_TRUE(scene->SaveChunkerFile(doc1.c_str()));
    // Another document's map of the same name, and a copy of one of ours.
    Bytes const theirs(60, 0x42);
    Write((doc2.parent_path() / "painted_i1.BMP").string(), theirs);
    std::filesystem::copy_file(doc1.parent_path() / "painted_i2.BMP", doc2.parent_path() / "painted_i2.BMP");
    {
        ScriptedAnswers no({"no"});
        TraceRecorder trace;
        EXPECT_FALSE(scene->SaveChunkerFile(doc2.c_str()));
        EXPECT_TRUE(scene->SaveDeclined());
        EXPECT_EQ(trace.Count("Replace \"" + (doc2.parent_path() / "painted_i1.BMP").string() + "\"? It exists"), 1);
    }
    EXPECT_EQ(Files(doc2.parent_path()), (std::set<std::string>{"painted_i1.BMP", "painted_i2.BMP"}));
    EXPECT_EQ(Read((doc2.parent_path() / "painted_i1.BMP").string()), theirs);
    {
        ScriptedAnswers yes({"yes"});
        ASSERT_TRUE(scene->SaveChunkerFile(doc2.c_str()));
    }
    EXPECT_EQ(Read((doc2.parent_path() / "painted_i1.BMP").string()),
              Read((doc1.parent_path() / "painted_i1.BMP").string()));
    std::filesystem::remove_all(doc1.parent_path());
    EXPECT_EQ(Open(doc2), "");
    EXPECT_EQ(Marks(), (std::vector<int>{7, 10}));
}

TEST_F(DamagedDocuments, ARefusedOpenLeavesTheOpenDocumentProposedForTheNextSave)
{
    std::string const good = Path("good.mrv"), bad = Path("bad.mrv");
    ASSERT_TRUE(scene->SaveChunkerFile(good.c_str()));
    Write(bad, Bytes{'M', 'o', 'r', 'x', ' ', 'n', 'o', ' ', 'd', 'o', 'c'});
    {
        ScriptedAnswers answers({good});
        Send("!Scene:File:Open");
    }
    // Refused through the open panel and at start-up alike.
    for (bool panel : {true, false}) {
        SCOPED_TRACE(panel ? "open panel" : "start-up");
        TraceRecorder trace;
        {
            ScriptedAnswers answers(panel ? std::vector<std::string>{bad, "ok"} : std::vector<std::string>{"ok"});
            if (panel)
                Send("!Scene:File:Open");
            else
                misc->LoadFromFile(bad.c_str());
        }
        EXPECT_EQ(trace.Count("Morva could not open \"" + bad + "\""), 1);
        ScriptedAnswers answers({"cancel"});
        Send("!Scene:File:Save");
        EXPECT_EQ(trace.Count("SFileDialog: \"" + good + "\" answered \"cancel\""), 1);
        EXPECT_EQ(trace.Count("SFileDialog: \"" + bad + "\""), 0);
    }
}
