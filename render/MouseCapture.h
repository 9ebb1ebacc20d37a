// Mouse capture for the polled input. The window layer already keeps the
// pressed generator captured, so this does nothing.
#pragma once

class CMouseCapture {
public:
    CMouseCapture() = default;
    virtual ~CMouseCapture() = default;

    void Init() {}
    void StartCapture() {}
    void EndCapture() {}
    void Update() {}
    bool IsCapturing() const { return false; }
};

// Where the capture service reports its events: the relative movement, the
// button, and the kind (0 the capture ended, 3 a move).
using SMouseEventHandler = void (*)(struct tagPOINT const& delta, unsigned char button, unsigned char kind);
inline SMouseEventHandler gMouseEventHandler = nullptr;
