#include "shell/kiosk.h"
