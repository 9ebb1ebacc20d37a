#include "app/ToolManager.h"

CToolManager* gpToolManager = nullptr;
