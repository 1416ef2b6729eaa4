#include <QByteArray>

namespace {

// The GNU runtime for Windows ends a thread by freeing the thread's thread-local storage
// before it runs the destructors of its thread_local objects. Qt keeps such an object for the
// patterns it compiles to machine code, so any worker thread that matched a pattern (a folder
// listing's name filter, a file name) ends by destroying freed memory. The fault is raised in
// the thread runtime's exit callback while it holds its key lock, the lock is never given
// back, and the program then hangs in its own exit. Interpreted matching never creates that
// object. Qt reads the setting once, when it compiles its first pattern, hence before main().
void matchPatternsWithoutJit()
{
    qputenv("QT_ENABLE_REGEXP_JIT", QByteArrayLiteral("0"));
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(matchPatternsWithoutJit)
