#pragma once

// The game program: parses flags, opens the engine and runs the frame loop.
int GameMain(int argc, char** argv);
