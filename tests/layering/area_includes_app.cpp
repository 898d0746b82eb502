// Never compiles: an area sees no header of the app layer above it.
#include "app/dispatcher.h"
