#include "StartingConsole.h"

// A program started from a terminal inherits it as stdout and stderr, windowed or not.
void OutputToStartingConsole()
{
}
