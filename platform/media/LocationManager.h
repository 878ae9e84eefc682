#pragma once

#include "platform/core/Clock.h"

#include <memory>
#include <vector>

namespace core {
class Timer;
}

namespace media {

// One position fix.
struct Location {
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
    double speed = 0;     // metres per second; negative when unknown
    double horizontalAccuracy = 0;
    bool operator==(const Location&) const = default;
};

enum class LocationAuthorization { NotDetermined, Restricted, Denied, AuthorizedWhenInUse };

// The device's position source (core::Current: one per environment). There is no receiver
// here: the position is a fixed one (from the configuration), services may be switched off
// and the user's answer to the permission question is a setting, so that tests and the
// terminal front end decide it. Main thread only.
struct LocationServices {
    bool enabled = true;
    // What the user answers when asked; the status stays NotDetermined until a manager asks.
    LocationAuthorization answer = LocationAuthorization::AuthorizedWhenInUse;
    LocationAuthorization status = LocationAuthorization::NotDetermined;
    Location position{31.2304, 121.4737, 0, 10};
    // How often a running manager reports the position.
    core::Duration interval = core::seconds(1);

    static LocationServices& current();
};

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // The newest fix last.
    virtual void locationManagerDidUpdateLocations(LocationManager& manager,
                                                   const std::vector<Location>& locations) = 0;
};

// Reports the position to its delegate while it runs: once soon after it starts and then on
// a timer of the run loop, only while services are on and the use is authorised. Dropping
// the manager stops it.
class LocationManager {
public:
    LocationManager() = default;
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    static bool locationServicesEnabled() { return LocationServices::current().enabled; }
    static LocationAuthorization authorizationStatus() { return LocationServices::current().status; }

    // Held weakly.
    void setDelegate(const std::shared_ptr<LocationManagerDelegate>& delegate) { m_delegate = delegate; }
    void setDesiredAccuracy(double metres) { m_desiredAccuracy = metres; }
    double desiredAccuracy() const { return m_desiredAccuracy; }
    void setDistanceFilter(double metres) { m_distanceFilter = metres; }
    double distanceFilter() const { return m_distanceFilter; }

    // Asks for use while the program is in use; the answer is the services' setting. Asked
    // once: a decided status stays.
    void requestWhenInUseAuthorization();
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_timer != nullptr; }

private:
    void report();

    std::weak_ptr<LocationManagerDelegate> m_delegate;
    double m_desiredAccuracy = 0;
    double m_distanceFilter = 0;
    std::shared_ptr<core::Timer> m_timer;
    // Keeps the timer's target alive exactly as long as this manager.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace media
