// Never compiles: the command interface sees no header of the app layer above it.
#include "app/desktop_commands.h"
