#include "platform/GLHelpers.h"

#include "platform/Services.h"
#include "render/GLDevice.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

namespace {

void SetupUnit(GLenum unit, SGLTexture* texture)
{
    glActiveTexture(unit);
    glEnable(GL_TEXTURE_2D);
    // Cleared first: a texture without a GL name must not show the old one.
    glBindTexture(GL_TEXTURE_2D, 0);
    if (texture)
        texture->Bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

} // namespace

void SetupMultiTexture(SGLTexture* texture0, SGLTexture* texture1)
{
    SetupUnit(GL_TEXTURE0, texture0);
    SetupUnit(GL_TEXTURE1, texture1);
    glActiveTexture(GL_TEXTURE2);
    glDisable(GL_TEXTURE_2D);
    // Binds and enables that follow (the device's SetTexture, the
    // switch-off after a pass) mean unit 0; left on unit 2 they would put a
    // texture on a unit that gets no coordinates.
    glActiveTexture(GL_TEXTURE0);
}

void SetLightVecs(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    CVec3 right = g_CurrentRightVector, up = g_CurrentUpVector;
    g_LightRightVector = right * c - up * s;
    g_LightUpVector = up * c + right * s;
}

void DrawRectOutline(CRect const& r)
{
    // Half-pixel offsets put each line on one row or column of pixels.
    glBegin(GL_LINE_LOOP);
    glVertex2f(r.left + 0.5f, r.top + 0.5f);
    glVertex2f(r.right - 0.5f, r.top + 0.5f);
    glVertex2f(r.right - 0.5f, r.bottom - 0.5f);
    glVertex2f(r.left + 0.5f, r.bottom - 0.5f);
    glEnd();
}
