/*
 * Keeps one drag at a time: the press records the button and origin, moves update the offsets, and
 * the release closes the drag and its undo gesture. At each stage the Any hook runs before the
 * button's own.
 */
#include "gui/MessageGenerator.h"

#include "scene/UndoManager.h"

bool CSMouseMessageGenerator::On_MouseDown(EMouseButton b, CPoint const& pt)
{
    // A second button pressed mid-drag is refused, so the first keeps its origin and undo serial.
    if (dragging)
        return false;
    dragging = true;
    start = current = pt;
    step = total = CPoint(0, 0);
    button = b;
    undoStart = UndoGestureStart();
    AnyDragStart();
    if (button == MOUSE_LEFT)
        LeftDragStart();
    else if (button == MOUSE_RIGHT)
        RightDragStart();
    return true;
}

bool CSMouseMessageGenerator::On_MouseMove(CPoint const& pt)
{
    if (!dragging)
        return true;
    step = CPoint(pt - current);
    current = pt;
    total = CPoint(current - start);
    AnyDragUpdate();
    if (button == MOUSE_LEFT)
        LeftDragUpdate();
    else if (button == MOUSE_RIGHT)
        RightDragUpdate();
    return true;
}

bool CSMouseMessageGenerator::On_MouseUp(CPoint const& pt)
{
    if (!dragging)
        return false;
    // The step is left as the last move set it.
    current = pt;
    total = CPoint(current - start);
    AnyDragFinish();
    if (button == MOUSE_LEFT)
        LeftDragFinish();
    else if (button == MOUSE_RIGHT)
        RightDragFinish();
    // Cleared after the finish hooks, which therefore still see the drag as active.
    dragging = false;
    UndoGestureEnd(undoStart);
    return false;
}
