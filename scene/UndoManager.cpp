#include "scene/UndoManager.h"

CUndoManager* gpUndoManager = nullptr;

void CUndoManager::ExecuteAction(SString const&, SString const&) {}

void CUndoManager::ClearUndoBuffer()
{
    m_count = 0;
}
