#include "app/ToolSelect.h"

CToolSelect* ToolSelect()
{
    static CToolSelect tool;
    return &tool;
}
