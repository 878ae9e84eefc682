/*
 * Turns an upload into a multipart form and HTTP options, then reads the file server's answer for
 * the new file's key. The form carries "location" and "ssid" as plain fields beside one file.
 * options adds the session's Basic credentials only when some exist for the upload URL.
 */
#include "common/requests/UploadRequest.h"

#include "common/images/SessionAuthorization.h"
#include "common/requests/AnswerFields.h"

namespace school {

net::MultipartForm UploadRequest::form() const {
    net::MultipartForm form;
    form.fields = {{"location", location}, {"ssid", ssid}};
    net::MultipartFile file;
    // The file always goes under the form field "filename"; fileName is only the name sent with
    // it.
    file.fieldName = "filename";
    file.fileName = fileName;
    file.contentType = contentType;
    file.bytes = bytes;
    form.file = std::move(file);
    return form;
}

net::HttpOptions UploadRequest::options() const {
    net::HttpOptions options;
    // Only the file server's origin ever gets the credentials.
    if (auto authorization = sessionBasicAuthorizationForURL(urlOf<UploadRequest>()))
        options.headers.push_back({"Authorization", *authorization});
    return options;
}

core::Result<UploadRequest::Answer> UploadRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.key = fields.text("key", Need::Required);
    return fields.result(std::move(answer));
}

} // namespace school
