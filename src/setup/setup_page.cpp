#include "setup/setup_page.h"
