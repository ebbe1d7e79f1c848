// monkey: long random play from the command line.
//   monkey --program tarot|showcase --backend fake|sdl --frames N [--seed S] [--lose-targets N]
//          [--replay FILE] [--out FILE] [--keep FILE]
// Without --seed a fresh seed is taken and printed. On a failure it prints the seed and the frame, writes
// the replay script (default monkey-PROGRAM-SEED.txt) and exits with 1. --keep writes the script of any
// run, ending in "dump FILE.replayed.json", and the scene dump of its own last frame to FILE.played.json:
// the two match when the program replays the script.
#include "host.hpp"

#include "platform/dump.hpp"
#include "platform/script.hpp"

#include <fstream>

#include <chrono>
#include <iostream>
#include <random>
#include <string>

namespace {

// Exits with 2 for a wrong command line, so a script can tell it from the 1 of a run that failed.
int usage(const std::string& why) {
    std::cerr << "monkey: " << why << "\n"
              << "usage: monkey --program NAME --backend fake|sdl --frames N [--seed S] [--lose-targets N]\n"
              << "              [--replay FILE] [--out FILE] [--keep FILE]\n";
    return 2;
}

// stoull stops at the first character it can't use, so comparing how much it read with the length
// refuses trailing junk: "12x" reads 2 of 3 characters. No digits at all, or a number too large,
// makes it throw, which also ends as false.
bool to_number(const std::string& s, std::uint64_t& out) {
    try {
        std::size_t used = 0;
        out = std::stoull(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string program_name = "tarot", backend = "fake", replay, out, keep;
    std::uint64_t frames = 10000, seed = std::random_device{}(), lose_every = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option is always followed by a value, so one standing last is refused here, before
        // its name is looked at.
        if (i + 1 >= argc) return usage(arg + " needs a value");
        // Steps over the value, so the loop meets only option names; a value that begins with
        // dashes is still taken as a value.
        const std::string value = argv[++i];
        bool ok = true;
        if (arg == "--program")
            program_name = value;
        else if (arg == "--backend")
            backend = value;
        else if (arg == "--frames")
            ok = to_number(value, frames);
        else if (arg == "--seed")
            ok = to_number(value, seed);
        else if (arg == "--lose-targets")
            ok = to_number(value, lose_every);
        else if (arg == "--replay")
            replay = value;
        else if (arg == "--out")
            out = value;
        else if (arg == "--keep")
            keep = value;
        else
            return usage("unknown option " + arg);
        if (!ok) return usage(arg + " needs a whole number, not '" + value + "'");
    }
    // Points into the program list, which lives until exit; the player keeps a reference to this
    // program through the whole run.
    const monkey::program* p = monkey::find_program(program_name);
    if (!p) return usage("no program named " + program_name);
    if (backend != "fake" && backend != "sdl") return usage("the backend is fake or sdl");
    // Waits until the options are read because the name is made from two of them: program tarot
    // with seed 42 gives monkey-tarot-42.txt.
    if (out.empty()) out = "monkey-" + program_name + "-" + std::to_string(seed) + ".txt";

    // std::endl flushes, so the seed is already on screen if the run crashes outright.
    std::cout << "monkey: " << program_name << " on " << backend << ", seed " << seed << ", "
              << (replay.empty() ? std::to_string(frames) + " frames" : "replaying " + replay)
              << (lose_every ? ", targets lost every " + std::to_string(lose_every) + " frames" : "") << std::endl;
    try {
        // Host and player get the same seed, since a run repeats only when both the decks and the
        // input do. The host is declared first and so outlives the player, which uses its runtime
        // and calls back into it after each frame.
        monkey::host h(*p, backend == "sdl" ? monkey::backend_kind::sdl : monkey::backend_kind::fake, seed);
        h.rt().lose_targets_every(static_cast<int>(lose_every));
        monkey::player pl(h.rt(), *p, seed, [&h] { h.after_frame(); });
        const auto started = std::chrono::steady_clock::now();
        // With a replay the frame count is ignored, but the seed still matters: it decides the
        // decks the script is played on.
        const auto failed = replay.empty() ? pl.play(frames) : pl.replay(platform::read_script(replay));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Done before the result is looked at, so a failed run is kept too, and before another
        // frame can run, so the dump shows the last frame played.
        if (!keep.empty()) {
            std::ofstream script(keep);
            script << "# random play of " << program_name << ", seed " << seed
                   << "; replay with TAROT_RANDOM_SEED=" << seed << "\n"
                   << pl.script() << "dump " << keep << ".replayed.json\n";
            platform::write_dump(h.rt(), keep + ".played.json");
        }
        if (failed) {
            monkey::write_replay(out, *p, seed, pl, *failed);
            std::cout << "monkey: FAILED, seed " << seed << ", after frame " << failed->frame << ": "
                      << failed->what << "\nmonkey: replay script written to " << out << std::endl;
            return 1;
        }
        std::cout << "monkey: " << pl.frames() << " frames, no failure, " << seconds << " s, ended on "
                  << h.rt().screen_name() << "\nmonkey: frames per screen:";
        for (const auto& [name, n] : pl.screens_seen()) std::cout << " " << name << " " << n;
        std::cout << "\nmonkey: frames with an object of each type:";
        for (const auto& [name, n] : pl.types_seen()) std::cout << " " << name << " " << n;
        std::cout << std::endl;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "monkey: " << e.what() << " (seed " << seed << ")\n";
        // An exception exits with 1 as a failed check does, but no replay script is written for
        // it; the printed seed is what is left to repeat the run with.
        return 1;
    }
}
