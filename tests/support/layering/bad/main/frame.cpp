// The frame naming a feature: the layering check rejects it.
#include "presentation/core/widget.h"
#include "presentation/feat_b/rows.h"
