#pragma once

// What the sanitizers are told of the libraries under the engine. They read it from the
// program itself when they start, before the engine's module is loaded, so this header is
// included once by each program that may run the engine: by the engine's library (its tests
// and benchmark link it) and by the loader of its module (the client).
//
// The toolkit, GLib's types, fontconfig and the engine keep what they allocate until the
// process ends, which is no leak of ours. The engine's script runtime synchronises its threads
// with atomics and signals that ThreadSanitizer does not see in uninstrumented libraries, so it
// reports races and lock misuse inside them (and in GLib and fontconfig, called from there)
// even for a page that only shows its title; ours stay reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:_dl_resize_dtv\n"
           "leak:add_to_global_resize\n"
           "leak:_dl_map_object_deps\n"
           "leak:libSDL2-2.0.so\n"
           "leak:libpulse.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libfontconfig.so\n"
           "leak:libwebkit2gtk-4.1.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n"
           "leak:libdbus-1.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libatk-1.0.so\n"
           "leak:libatk-bridge-2.0.so\n"
           "leak:libepoxy.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libcairo.so\n"
           "leak:libX11.so\n"
           "leak:libgdk_pixbuf-2.0.so\n"
           "leak:libsoup-3.0.so\n";
}

// The loader's blocks of thread-local storage are taken and given back by the engine's threads
// as they start and end, under the loader's own locking, which ThreadSanitizer does not see.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libjavascriptcoregtk-4.1.so.0\n"
           "called_from_lib:libwebkit2gtk-4.1.so.0\n"
           "called_from_lib:libfontconfig.so.1\n"
           "race:libjavascriptcoregtk-4.1.so.0\n"
           "race:libwebkit2gtk-4.1.so.0\n"
           "race:libglib-2.0.so.0\n"
           "race:libgio-2.0.so.0\n"
           "race:libgobject-2.0.so.0\n"
           "race:libfontconfig.so.1\n"
           "race:libgtk-3.so.0\n"
           "race:libgdk-3.so.0\n"
           "race:libcairo.so.2\n"
           "race:libpango-1.0.so.0\n"
           "race:libharfbuzz.so.0\n"
           "race:libfreetype.so.6\n"
           "race:libpangoft2-1.0.so.0\n"
           "race:_dl_deallocate_tls\n"
           "race:allocate_dtv_entry\n"
           "mutex:libglib-2.0.so.0\n"
           "deadlock:libglib-2.0.so.0\n"
           "signal:libjavascriptcoregtk-4.1.so.0\n"
           "mutex:libjavascriptcoregtk-4.1.so.0\n"
           "mutex:libwebkit2gtk-4.1.so.0\n"
           "thread:libjavascriptcoregtk-4.1.so.0\n";
}
