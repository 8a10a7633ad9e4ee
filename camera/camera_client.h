#pragma once
// The client of the camera's CGI interfaces: login and logout on cgi-bin/auth_if.cgi,
// parameter reads and writes on cgi-bin/param_if.cgi, through camera handles named by id.
// Every operation returns a CameraResult; nothing throws.

#include <string>
#include <vector>

#include "http/camera_result.h"
#include "http/perform_request.h"

// Timeouts (ms) and answer buffer sizes of the camera's interfaces.
constexpr int kCameraRequestTimeoutMs = 1000;
constexpr int kCameraLogoutTimeoutMs = 500;
constexpr unsigned kCameraAnswerSize = 4096;
constexpr unsigned kCameraLogoutAnswerSize = 1024;

// Opens a handle for the camera at url ("http://host/", optionally
// "http://user:password@host/" with user and password percent-encoded where they hold
// ":", "@", "/", "%" or other reserved characters): CameraOpenAs with what the URL carries.
CameraResult CameraOpen(const char* url, int* outId, const char* interfaceName);

// Opens a handle for the camera at url ("http://host/", no credentials in it). With a
// user (null or empty: none) it logs in first as user with password, which may be any
// text (any failure: 18), then probes the parameter interface (its status, e.g. 401, or
// transfer failure is returned unchanged; an Exception answer 10; an empty or malformed
// one 9). interfaceName (name or address, null or empty for none) is the local interface
// to send from. outId is written only on success. No trace line carries the credentials.
CameraResult CameraOpenAs(const char* url, const char* user, const char* password, int* outId,
                          const char* interfaceName);

// Logs out when the handle holds a session (500 ms) and deletes the handle in every case.
// 6 for an unknown id, else the logout's result (0 without a session).
CameraResult CameraClose(int id);

// Reads the named parameters; values receive one text per name in answer order. Names
// that would change the query are refused with 2 and nothing is sent.
CameraResult CameraGetValues(const std::vector<std::string>& names, std::vector<std::string>& values, int id);

// Writes one parameter. Name null: 4; value null: 3; a name or value that would change the
// query: 2, nothing sent. An Exception answer gives 10.
CameraResult CameraSetValue(const char* name, const char* value, int id);
CameraResult CameraSetIntValue(const char* name, int id, int value);

// GET of the handle's base URL + path through the handle's request; timeoutMs 0 means the
// handle's default (1000 ms).
CameraResult CameraRequest(ResponseBuffer* out, const char* path, int id, int timeoutMs);

// GET of "cgi-bin/param_if.cgi?" + query + the handle's session suffix.
CameraResult CameraParamRequest(const char* query, int id, ResponseBuffer* out);

// Logs in at url's "cgi-bin/auth_if.cgi" and returns the session id from the answer.
// Transfer failures and statuses are returned; an answer without a session id gives 1.
CameraResult CameraLogin(const char* interfaceName, const char* user, const char* url, const char* password,
                         std::string& sessionId);
