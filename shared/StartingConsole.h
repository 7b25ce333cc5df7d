#pragma once

// Makes what the program prints on stdout and stderr reach the console it was started from. A
// console program already writes there; a windowed program on Windows has no console of its
// own and must join its starter's first. Nothing happens when output is redirected or there is
// no such console.
void OutputToStartingConsole();
