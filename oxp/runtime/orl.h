// The whole runtime library in one include.
#pragma once
#include "orl_exceptions.h"
#include "orl_media_container.h"
#include "orl_mem_reader.h"
#include "orl_string.h"
#include "orl_string_ref.h"
#include "orl_vector.h"
