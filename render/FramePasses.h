// The passes a change asks the next frame to draw: DirtyGui ORs them into
// the GUI manager's dirty word, and the views and panels read them back.
// Every folder names them from here, never as bare numbers.
#pragma once

enum EFramePass : long {
    kPassBase = 1,   // every visible view's scene
    kPassActive = 2, // the active (focus) view's scene only
    kPassGui = 4,    // the panels and controls laid over the views
    kPassActiveGui = kPassActive | kPassGui,
    kPassAll = kPassBase | kPassActive | kPassGui,
};
