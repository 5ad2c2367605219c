#pragma once

// How the program ends once a headless run has written its report.
enum class GameEnd {
    Return,       // everything is torn down and the exit code returned: the caller goes on
    ExitProcess,  // a run that keeps nothing (no save, no audio log, no server) leaves the
                  // process at once: freeing every object of the battle cost a tenth of
                  // a short run
};

// The game program: parses flags, opens the engine and runs the frame loop.
int GameMain(int argc, char** argv, GameEnd end = GameEnd::Return);
