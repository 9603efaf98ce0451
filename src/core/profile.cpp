#include "core/profile.h"

const Profile REFERENCE_PROFILE = {
    .name = "reference",
};

const Profile DEFAULT_PROFILE = {
    .name = "default",
};
