#include "solid/DialogSolid.h"

DialogSolid gDialogSolid;
