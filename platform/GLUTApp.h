// The application's first base: what the GLUT shell starts.
#pragma once

class CGLUTApp {
public:
    CGLUTApp();
    virtual ~CGLUTApp();
    virtual long Render() = 0;
    // Creates the main frame; false stops the start-up.
    virtual bool InitInstance() = 0;

    CGLUTApp(CGLUTApp const&) = delete;
    CGLUTApp& operator=(CGLUTApp const&) = delete;
};
