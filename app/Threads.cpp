#include "Threads.h"

#include <QThreadPool>

#include <malloc.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvex::threads {

namespace {

// The toolkit's threads beside the main one: the display connection's reader, the session
// bus's and the pool's one.
constexpr int kToolkitThreads = 3;
// The descriptors the program opens once the toolkit starts: the display connection, the
// session bus's, an event loop's for each thread, one for the plug-ins read one after the
// other, and one to spare.
constexpr int kToolkitDescriptors = 7;
// The pool's size where no limit is near: painting a large image is split over this many
// threads (each takes a descriptor for its event loop).
constexpr int kPoolThreads = 2;

bool below(int resource, rlim_t floor)
{
    rlimit l{};
    return ::getrlimit(resource, &l) == 0 && l.rlim_cur != RLIM_INFINITY && l.rlim_cur < floor;
}

bool finite(int resource)
{
    rlimit l{};
    return ::getrlimit(resource, &l) == 0 && l.rlim_cur != RLIM_INFINITY;
}

bool descriptorsFree(int count)
{
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        const int fd = ::eventfd(0, EFD_CLOEXEC);
        if (fd < 0)
            break;
        fds.push_back(fd);
    }
    for (const int fd : fds)
        ::close(fd);
    return int(fds.size()) == count;
}

bool gone(long tid)
{
    struct stat st {};
    return ::stat(("/proc/self/task/" + std::to_string(tid)).c_str(), &st) != 0;
}

}  // namespace

bool limited()
{
    // Thousands of processes, or a thousand files, leave room for the program's dozen.
    return below(RLIMIT_NPROC, 4096) || below(RLIMIT_NOFILE, 1024) || finite(RLIMIT_AS) ||
           finite(RLIMIT_DATA);
}

void shareHeap()
{
    if (finite(RLIMIT_AS) || finite(RLIMIT_DATA))
        ::mallopt(M_ARENA_MAX, 1);
}

bool roomForToolkit()
{
    if (!descriptorsFree(kToolkitDescriptors))
        return false;
    // Held at once, then let go.
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::vector<long> tids;
    std::vector<std::thread> held;
    for (int i = 0; i < kToolkitThreads; ++i) {
        try {
            held.emplace_back([&] {
                std::unique_lock lock(mutex);
                tids.push_back(long(::syscall(SYS_gettid)));
                changed.notify_all();
                changed.wait(lock, [&] { return release; });
            });
        } catch (const std::system_error&) {
            break;
        }
    }
    const bool all = held.size() == std::size_t(kToolkitThreads);
    {
        std::unique_lock lock(mutex);
        // Each has told its id before it is let go.
        changed.wait_for(lock, std::chrono::seconds(1), [&] { return tids.size() == held.size(); });
        release = true;
        changed.notify_all();
    }
    for (std::thread& t : held)
        t.join();
    // A joined thread still counts against the limit for a moment, until the system has
    // taken it down; the toolkit's threads, started next, need its place.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    for (const long tid : tids)
        while (!gone(tid) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    return all;
}

void keepPool()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!limited()) {
        pool->setMaxThreadCount(kPoolThreads);
        return;
    }
    // Once started, the thread is never let go: a thread the pool could not start again
    // would leave painting waiting for it.
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    pool->start([] {});
}

}  // namespace quorvex::threads
