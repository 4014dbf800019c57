// Nothing wrong here.
#include "presentation/core/widget.h"
