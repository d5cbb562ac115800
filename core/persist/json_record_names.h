// The names with which the mapped records of the application call themselves in
// reading messages (json_record.h), and how many fields each sequence form has where
// an array that is too short is refused with that count. The readers of the records
// use these; the names reach users inside failure sentences.
#pragma once

#include "core/persist/json_record.h"

namespace fotarium::core::record_names {

// Camera facts cache and conversions.
inline constexpr JsonRecordName cached{"Cached", 3};
inline constexpr JsonRecordName camera_facts{"CameraFacts", 3};
// Locked folders.
inline constexpr JsonRecordName entry{"Entry", 5};
inline constexpr JsonRecordName lock_file{"LockFile", 9};
inline constexpr JsonRecordName sealed{"Sealed", 2};
// The phone transfer page.
inline constexpr JsonRecordName web_offer_item{"WebOfferItem", 3};
// Sign-in and transport.
inline constexpr JsonRecordName exchange{"Exchange"};
inline constexpr JsonRecordName credentials{"Credentials", 4};
inline constexpr JsonRecordName error_body{"ErrorBody"};
// The service's account and options.
inline constexpr JsonRecordName account{"Account"};
inline constexpr JsonRecordName user{"User"};
inline constexpr JsonRecordName plan{"Plan"};
inline constexpr JsonRecordName limits{"Limits"};
inline constexpr JsonRecordName usage{"Usage"};
inline constexpr JsonRecordName urls{"Urls"};
inline constexpr JsonRecordName upload_config{"UploadConfig"};
inline constexpr JsonRecordName rights{"Rights"};
inline constexpr JsonRecordName content_kind{"ContentKind"};
inline constexpr JsonRecordName gallery_options{"GalleryOptions"};
inline constexpr JsonRecordName velpora_options{"VelporaOptions"};
inline constexpr JsonRecordName sight_config{"SightConfig"};
inline constexpr JsonRecordName choice{"Choice"};
inline constexpr JsonRecordName gallery{"Gallery"};
// Service pages and uploads.
inline constexpr JsonRecordName config{"Config"};
inline constexpr JsonRecordName upload_block{"UploadBlock"};
inline constexpr JsonRecordName gallery_detail{"GalleryDetail"};
inline constexpr JsonRecordName type_options{"TypeOptions"};
inline constexpr JsonRecordName history_use{"HistoryUse", 4};
inline constexpr JsonRecordName local_upload{"LocalUpload", 7};
inline constexpr JsonRecordName server_asset{"ServerAsset", 12};
inline constexpr JsonRecordName file_identity{"FileIdentity", 3};
inline constexpr JsonRecordName interruption{"Interruption", 2};
inline constexpr JsonRecordName hash_entry{"HashEntry", 2};
inline constexpr JsonRecordName stored{"Stored"};
// The update feed.
inline constexpr JsonRecordName manifest{"Manifest", 14};
inline constexpr JsonRecordName artifact{"Artifact", 4};
// Photo templates, service option records, looks and nearby pages.
inline constexpr JsonRecordName template_record{"Template", 5};
inline constexpr JsonRecordName rights_field{"RightsField"};
inline constexpr JsonRecordName media_item{"MediaItem"};
inline constexpr JsonRecordName category{"Category"};
inline constexpr JsonRecordName category_group{"CategoryGroup"};
inline constexpr JsonRecordName look_table{"LookTable", 4};
inline constexpr JsonRecordName nearby_candidate{"NearbyCandidate"};

}  // namespace fotarium::core::record_names
