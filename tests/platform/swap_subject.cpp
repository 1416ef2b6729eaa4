// Stands for the running program in the swap tests: it answers every line it reads with
// "alive" until its input closes, so that a test can tell it still runs after its file was
// replaced.

#include <cstdio>

int main()
{
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        std::fputs("alive\n", stdout);
        std::fflush(stdout);
    }
    return 0;
}
