// Prints "hung" and then never ends on its own (it ignores SIGTERM); with "--child" it also starts
// a second hung process in its process group.
#include <csignal>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    signal(SIGTERM, SIG_IGN);
    if (argc > 1 && strcmp(argv[1], "--child") == 0) {
        if (fork() == 0) {
            for (;;)
                pause();
        }
    }
    (void)!write(STDOUT_FILENO, "hung\n", 5);
    for (;;)
        pause();
}
