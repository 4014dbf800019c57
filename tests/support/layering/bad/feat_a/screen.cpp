// A feature reaching into another one: the layering check rejects it.
#include "presentation/core/widget.h"
#include "presentation/main/frame.h"
#include "presentation/feat_a/own.h"
#include "presentation/feat_b/other.h"
