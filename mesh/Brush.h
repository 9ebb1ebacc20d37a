// Helpers shared by the warp brushes, the curve widget's soft selection and
// texture painting.
#pragma once

// Brush falloff at normalised distance d (0 at the centre, 1 at the rim) for
// strength k and softness s: a cosine bell that hardens into a plateau as the
// softness grows.
float BrushIntensity(float k, float s, float d);
