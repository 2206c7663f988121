#include "Media/LyricsState.h"
