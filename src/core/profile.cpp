/*
 * Members not named in these initializers become false or 0, so the two profiles differ only in
 * name and tapered_eval.
 */
#include "core/profile.h"

const Profile REFERENCE_PROFILE = {
    .name = "reference",
    .tapered_eval = false,
};

const Profile DEFAULT_PROFILE = {
    .name = "default",
    .tapered_eval = true,
};
