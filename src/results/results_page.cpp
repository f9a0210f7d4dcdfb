#include "results/results_page.h"
