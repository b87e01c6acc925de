// A stand-in compositor: a Unix socket that listens in a folder of its own.
#pragma once

enum Listener {
    answering,      // takes each connection and answers a sync as a compositor does
    garbling,       // takes each connection and sends back what comes on it
    hanging_up,     // takes each connection, reads it, and closes it unanswered
    silent,         // takes none, as a compositor that has stopped
    shutting_down,  // takes none, and stops listening 100 ms after it started
};

// Makes the folder and listens at folder/name as told.
void start_listening(const char* name, Listener how);
// Stops listening, leaving the socket's file behind as a crashed server does.
void stop_listening();
// Removes the socket's file and the folder.
void remove_socket();

const char* socket_folder();
const char* socket_file();
