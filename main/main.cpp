/*
 * Passes the command line to GameMain and returns its result as exit status.
 */
#include "main/GameMain.h"

int main(int argc, char** argv) {
    return GameMain(argc, argv, GameEnd::ExitProcess);
}
