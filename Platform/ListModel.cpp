#include "Platform/ListModel.h"
