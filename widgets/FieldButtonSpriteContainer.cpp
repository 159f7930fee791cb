#include "widgets/FieldButtonSpriteContainer.h"
