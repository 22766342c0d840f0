// Runs the headless runner as a user would, in the game folder, and keeps
// what it said.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

struct RunnerRun {
    int status = -1;  // exit status; -1 when it did not exit, 124 when it had to be stopped
    std::string out;
    std::string err;
};

// Bounded in time: an argument list that plays for ever must fail, not stall
// the tests. Its output goes through files in the scratch folder.
inline RunnerRun RunRunner(const ScratchDir& scratch, const std::vector<std::string>& args)
{
    std::string command = std::string("cd '") + QUORVANE_GAME_DIR + "' && timeout 20 ./quorvane-headless";
    for (const std::string& arg : args) command += " '" + arg + "'";
    const std::filesystem::path out = scratch.Path() / "out.txt", err = scratch.Path() / "err.txt";
    command += " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    RunnerRun run;
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}
