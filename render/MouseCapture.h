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
