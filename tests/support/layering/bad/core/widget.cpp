// The bottom layer reaching up to the frame: the layering check rejects it.
#include "presentation/main/frame.h"
