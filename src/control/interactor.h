#pragma once
// The carrier's answer to whether it may interact now lives with the kit, which asks it.
#include "kit/interactor.h"
