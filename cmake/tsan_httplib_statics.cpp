// Linked only into ThreadSanitizer builds, into each program that runs cpp-httplib servers.
//
// libcpp-httplib.so is built without the sanitizer. It keeps function-local statics (the set of
// request methods, the Range header's pattern) that the first server thread to need them builds;
// the other threads test the static's guard with an inlined load that the sanitizer cannot see
// as an acquire, so their first reads are reported as races with the construction. Building
// them here, on the main thread before main() and so before any server thread exists, orders
// the construction before every later read. A suppression by module would also hide the races
// of the route handlers that the library calls, and ignoring the library's interceptor calls
// would drop its socket writes, which order a handler's work before the client's answer.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs each accepted connection at once on the listening thread.
class InlineQueue : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

bool buildStatics() {
    httplib::Server server;
    server.new_task_queue = [] { return new InlineQueue; };
    server.Get("/", [&server](const httplib::Request&, httplib::Response&) { server.stop(); });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return false;

    // The request waits in the socket until the server, on this thread, accepts it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const char request[] =
        "GET / HTTP/1.1\r\nHost: localhost\r\nRange: bytes=0-0\r\nConnection: close\r\n\r\n";
    const bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      ::send(fd, request, sizeof request - 1, 0) == static_cast<ssize_t>(sizeof request - 1);
    if (sent) server.listen_after_bind();
    ::close(fd);
    return sent;
}

const bool built = buildStatics();

} // namespace
