#pragma once

#include <atomic>

namespace core {

// The one instance of a process-wide platform service (the screen, the application, the
// bundle ...) that an owner may replace for a while. The program's environment makes its own
// instances and installs them for its lifetime; each test gets a fresh set that way, and
// nothing of one environment reaches the next. Without an installed instance the service is
// a default made on first use and kept for the process.
//
// Install and uninstall on the main thread, newest first out; any thread may ask for the
// current instance meanwhile.
template <class T> class Current {
public:
    static T& get() {
        if (T* installed = s_installed.load(std::memory_order_acquire)) return *installed;
        static T fallback;
        return fallback;
    }

    // Makes `instance` current until the scope ends, then the one before it again.
    class Scope {
    public:
        explicit Scope(T& instance)
            : m_previous(s_installed.exchange(&instance, std::memory_order_acq_rel)) {}
        ~Scope() { s_installed.store(m_previous, std::memory_order_release); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        T* m_previous;
    };

private:
    static inline std::atomic<T*> s_installed{nullptr};
};

} // namespace core
