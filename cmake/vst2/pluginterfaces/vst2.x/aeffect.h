#include "aeffectx.h"
