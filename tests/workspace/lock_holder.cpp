// Takes the workspace lock of the folder it is given and holds it until it is killed or its
// standard input closes, as a running application does. The lock test starts and kills it.

#include "workspace/WorkspaceLock.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lock_holder FOLDER\n");
        return 2;
    }
    tramora::WorkspaceLock lock(QString::fromLocal8Bit(argv[1]));
    if (!lock.tryLock()) {
        std::printf("refused\n");
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) { }
    return 0;
}
