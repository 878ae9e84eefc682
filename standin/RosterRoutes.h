#pragma once

namespace standin {

struct RouteContext;

// The security server's rosters under "/v2": a parent's bound students, a student's teachers
// and guardians, a teacher's classes and their students.
class RosterRoutes {
public:
    static void mount(const RouteContext& context);
};

} // namespace standin
