// What the GUI needs from the folders above it, and who provides it.
#pragma once

// The editor (app/): whether bones are being posed, which turns the views'
// background colour.
#include "app/Editor.h"
