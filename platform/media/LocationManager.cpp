/*
 * Location managers report the environment's fixed position through a repeating run-loop timer at
 * the services' interval. Services and permission are checked again on every tick.
 */
#include "platform/media/LocationManager.h"

#include "platform/core/Current.h"
#include "platform/core/Timer.h"

namespace media {

LocationServices& LocationServices::current() {
    return core::Current<LocationServices>::get();
}

LocationManager::~LocationManager() {
    stopUpdatingLocation();
}

void LocationManager::requestWhenInUseAuthorization() {
    auto& services = LocationServices::current();
    if (services.status == LocationAuthorization::NotDetermined) services.status = services.answer;
}

void LocationManager::startUpdatingLocation() {
    // Stopping first keeps a manager to one timer when it is started twice.
    stopUpdatingLocation();
    const auto interval = LocationServices::current().interval;
    m_timer = core::Timer::scheduled(interval, true, m_alive, [this](core::Timer&) { report(); });
}

void LocationManager::stopUpdatingLocation() {
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
}

void LocationManager::report() {
    const auto& services = LocationServices::current();
    // Checked on each tick, so switching services off or denying use pauses the reports without
    // stopping the timer.
    if (!services.enabled || services.status != LocationAuthorization::AuthorizedWhenInUse) return;
    auto delegate = m_delegate.lock();
    if (delegate) delegate->locationManagerDidUpdateLocations(*this, {services.position});
}

} // namespace media
