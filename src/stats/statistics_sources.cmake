target_sources(velkcore PRIVATE
)
