#include "mesh/DialogInflate.h"

CDialogInflate gDInf;
