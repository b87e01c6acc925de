// A Unix socket that listens in a folder of its own, as a compositor's does.
#pragma once

// Makes the folder and listens at folder/name; both paths are kept here.
void start_listening(const char* name);
// Stops listening, leaving the socket's file behind as a crashed server does.
void stop_listening();
// Removes the socket's file and the folder.
void remove_socket();

const char* socket_folder();
const char* socket_file();
